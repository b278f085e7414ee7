import type { EditorFile } from '../../types/editor';

export function ImagePreview({ file }: { file: EditorFile }) {
  const mime = file.imageMimeType ?? 'image/png';
  return (
    <div className="image-preview">
      <img src={`data:${mime};base64,${file.imageBase64}`} alt={file.name} />
      <div className="image-preview-info">
        <span>{file.name}</span>
        <span>{mime}</span>
      </div>
    </div>
  );
}

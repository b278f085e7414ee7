// One open file of the editor.
export interface EditorFile {
  path: string;
  name: string;
  content: string;
  modified: boolean;
  language: string;
  isImage?: boolean;
  imageBase64?: string;
  imageMimeType?: string;
  // The file could not be read and shows a placeholder; it is never written.
  readOnly?: boolean;
}

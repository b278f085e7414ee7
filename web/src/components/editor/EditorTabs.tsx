import { Icon, fileIconFor } from '../shared';
import type { EditorFile } from '../../types/editor';

export interface EditorTabsProps {
  files: EditorFile[];
  activeFilePath: string | null;
  onSelect: (path: string) => void;
  onClose: (file: EditorFile) => void;
}

export function EditorTabs({ files, activeFilePath, onSelect, onClose }: EditorTabsProps) {
  return (
    <div className="editor-tabs" role="tablist">
      {files.map((file) => (
        <div
          key={file.path}
          role="tab"
          aria-selected={file.path === activeFilePath}
          className={file.path === activeFilePath ? 'editor-tab active' : 'editor-tab'}
          title={file.path}
          onClick={() => onSelect(file.path)}
        >
          <Icon name={fileIconFor(file.name)} size={14} className="editor-tab-icon" />
          <span className="editor-tab-name">{file.name}</span>
          {file.modified && <span className="editor-tab-modified">●</span>}
          <button
            type="button"
            className="tab-close"
            aria-label="关闭"
            onClick={(e) => {
              e.stopPropagation();
              onClose(file);
            }}
          >
            <Icon name="close" size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}

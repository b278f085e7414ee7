import { useCallback, useRef, useState } from 'react';
import { Icon } from '../shared/Icon';
import { useOutsidePress } from './useOutsidePress';

export interface StartWorkPanelProps {
  onNewProject?: () => void;
  onOpenFolder?: () => void;
}

export function StartWorkPanel({ onNewProject, onOpenFolder }: StartWorkPanelProps) {
  const [open, setOpen] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress([panel], close, open);

  const choose = (action?: () => void) => {
    setOpen(false);
    action?.();
  };
  return (
    <div className="start-work-panel" ref={panel}>
      <button type="button" className="start-work-trigger" onClick={() => setOpen((was) => !was)}>
        <Icon name="folder" size={14} />
        <span>进入项目工作</span>
        <Icon name="chevron-down" size={12} />
      </button>
      {open && (
        <div className="start-work-dropdown">
          <button
            type="button"
            className="start-work-dropdown-item"
            onClick={() => choose(onNewProject)}
          >
            <Icon name="file" size={14} /> 新建项目
          </button>
          <button
            type="button"
            className="start-work-dropdown-item"
            onClick={() => choose(onOpenFolder)}
          >
            <Icon name="folder" size={14} /> 打开项目
          </button>
        </div>
      )}
    </div>
  );
}

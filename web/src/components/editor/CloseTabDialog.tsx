import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';

export type CloseChoice = 'save' | 'discard' | 'cancel';

// Asked before a tab with unsaved edits closes. Escape and a click beside the box cancel.
export function CloseTabDialog({
  name,
  onChoose,
}: {
  name: string;
  onChoose: (c: CloseChoice) => void;
}) {
  const saveRef = useRef<HTMLButtonElement>(null);
  const chooseRef = useRef(onChoose);
  chooseRef.current = onChoose;
  const titleId = useId();

  useEffect(() => {
    saveRef.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') chooseRef.current('cancel');
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  return createPortal(
    <div className="confirm-overlay" onClick={() => onChoose('cancel')}>
      <div
        className="confirm-dialog close-tab-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="confirm-title" id={titleId}>
          关闭文件
        </div>
        <div className="confirm-message">“{name}”有未保存的更改，关闭前是否保存？</div>
        <div className="confirm-actions">
          <button
            type="button"
            className="confirm-btn confirm-cancel"
            onClick={() => onChoose('cancel')}
          >
            取消
          </button>
          <button
            type="button"
            className="confirm-btn confirm-cancel"
            onClick={() => onChoose('discard')}
          >
            不保存
          </button>
          <button
            type="button"
            ref={saveRef}
            className="confirm-btn confirm-ok"
            onClick={() => onChoose('save')}
          >
            保存
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

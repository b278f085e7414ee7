import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';

export type UnsavedChoice = 'save' | 'discard' | 'cancel';

export interface UnsavedEditsDialogProps {
  names: string[];
  // Deleting has nothing to save to: it offers discarding or keeping only, and keeping has the
  // focus.
  purpose: 'close' | 'delete';
  onChoose: (choice: UnsavedChoice) => void;
}

const SHOWN_NAMES = 5;

function listOf(names: string[]): string {
  const shown = names.slice(0, SHOWN_NAMES).join('、');
  return names.length > SHOWN_NAMES ? `${shown} 等 ${names.length} 个文件` : shown;
}

export function UnsavedEditsDialog({ names, purpose, onChoose }: UnsavedEditsDialogProps) {
  const first = useRef<HTMLButtonElement>(null);
  const onChooseRef = useRef(onChoose);
  onChooseRef.current = onChoose;
  const titleId = useId();

  useEffect(() => {
    first.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onChooseRef.current('cancel');
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const message =
    purpose === 'close'
      ? `${listOf(names)} 有未保存的更改。关闭前要保存吗？`
      : `${listOf(names)} 有未保存的更改，删除后这些更改将丢失。仍要删除吗？`;

  return createPortal(
    <div className="confirm-overlay" onClick={(e) => e.stopPropagation()}>
      <div
        className="confirm-dialog unsaved-edits-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <div className="confirm-title" id={titleId}>
          未保存的更改
        </div>
        <div className="confirm-message">{message}</div>
        <div className="confirm-actions">
          <button
            type="button"
            ref={purpose === 'delete' ? first : undefined}
            className="confirm-btn confirm-cancel"
            onClick={() => onChoose('cancel')}
          >
            取消
          </button>
          {purpose === 'close' ? (
            <>
              <button
                type="button"
                className="confirm-btn confirm-cancel"
                onClick={() => onChoose('discard')}
              >
                不保存
              </button>
              <button
                type="button"
                ref={first}
                className="confirm-btn confirm-ok"
                onClick={() => onChoose('save')}
              >
                全部保存
              </button>
            </>
          ) : (
            <button
              type="button"
              className="confirm-btn confirm-ok danger"
              onClick={() => onChoose('discard')}
            >
              删除
            </button>
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}

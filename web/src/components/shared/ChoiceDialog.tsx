import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';

export interface Choice<C extends string> {
  id: C;
  label: string;
  kind?: 'cancel' | 'ok' | 'danger';
}

export interface ChoiceDialogProps<C extends string> {
  title: string;
  message: string;
  choices: Choice<C>[];
  // the choice Escape (and, when asked, a click beside the box) stands for
  cancel: C;
  focus: C;
  className?: string;
  cancelOnOverlay?: boolean;
  onChoose: (choice: C) => void;
}

const KIND_CLASS = {
  cancel: 'confirm-btn confirm-cancel',
  ok: 'confirm-btn confirm-ok',
  danger: 'confirm-btn confirm-ok danger',
};

// A question with a few answers, in the look of the confirmation dialog.
export function ChoiceDialog<C extends string>({
  title,
  message,
  choices,
  cancel,
  focus,
  className,
  cancelOnOverlay = false,
  onChoose,
}: ChoiceDialogProps<C>) {
  const focusRef = useRef<HTMLButtonElement>(null);
  const chooseRef = useRef(onChoose);
  chooseRef.current = onChoose;
  const cancelRef = useRef(cancel);
  cancelRef.current = cancel;
  const titleId = useId();

  useEffect(() => {
    focusRef.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') chooseRef.current(cancelRef.current);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  return createPortal(
    <div
      className="confirm-overlay"
      onClick={(e) => {
        e.stopPropagation();
        if (cancelOnOverlay) onChoose(cancel);
      }}
    >
      <div
        className={className ? `confirm-dialog ${className}` : 'confirm-dialog'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="confirm-title" id={titleId}>
          {title}
        </div>
        <div className="confirm-message">{message}</div>
        <div className="confirm-actions">
          {choices.map((c) => (
            <button
              key={c.id}
              type="button"
              ref={c.id === focus ? focusRef : undefined}
              className={KIND_CLASS[c.kind ?? 'cancel']}
              onClick={() => onChoose(c.id)}
            >
              {c.label}
            </button>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}

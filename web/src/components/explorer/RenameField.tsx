import { useEffect, useRef, type KeyboardEvent } from 'react';

export interface RenameFieldProps {
  value: string;
  error: string | null;
  onChange: (text: string) => void;
  onCommit: () => void;
  onCancel: () => void;
}

// The name of a row being edited in place. Enter and leaving the field commit, Escape cancels;
// keys that belong to an input method's composition (choosing Chinese characters) do neither.
export function RenameField({ value, error, onChange, onCommit, onCancel }: RenameFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const composing = useRef(false);

  useEffect(() => {
    const field = input.current;
    if (!field) return;
    field.focus();
    // The name is selected without its extension, so typing replaces only the name.
    const dot = value.lastIndexOf('.');
    field.setSelectionRange(0, dot > 0 ? dot : value.length);
    // Only when the field appears: later renders keep the user's caret.
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    e.stopPropagation();
    if (composing.current || e.nativeEvent.isComposing || e.keyCode === 229) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      onCommit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      onCancel();
    }
  };

  return (
    <span className="rename-field">
      <input
        ref={input}
        className={error ? 'rename-input invalid' : 'rename-input'}
        value={value}
        spellCheck={false}
        aria-invalid={error ? true : undefined}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onKeyDown}
        onCompositionStart={() => {
          composing.current = true;
        }}
        onCompositionEnd={() => {
          composing.current = false;
        }}
        onBlur={() => onCommit()}
        onClick={(e) => e.stopPropagation()}
        onMouseDown={(e) => e.stopPropagation()}
      />
      {error && (
        <span className="rename-error" role="alert">
          {error}
        </span>
      )}
    </span>
  );
}

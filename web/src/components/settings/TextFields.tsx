import { useEffect, useRef, useState } from 'react';
import { parseNumberField, splitArgs } from './settingsEdits';

// Shows what is being typed while the stored value follows it, so clearing the field or
// typing a blank between words never snaps back mid-edit.
function useDraft<T>(
  value: T,
  show: (value: T) => string,
  same: (text: string, value: T) => boolean,
) {
  const [text, setText] = useState(() => show(value));
  const typed = useRef(text);
  useEffect(() => {
    if (!same(typed.current, value)) {
      typed.current = show(value);
      setText(typed.current);
    }
    // show and same are pure helpers of the field kind
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);
  const type = (next: string) => {
    typed.current = next;
    setText(next);
  };
  return [text, type] as const;
}

export interface NumberFieldProps {
  value: number;
  fallback: number;
  min: number;
  max: number;
  onChange: (value: number) => void;
}

export function NumberField({ value, fallback, min, max, onChange }: NumberFieldProps) {
  const [text, type] = useDraft(
    value,
    (v) => String(v),
    (t, v) => parseNumberField(t, fallback) === v,
  );
  return (
    <input
      type="number"
      className="setting-input number"
      min={min}
      max={max}
      value={text}
      onChange={(e) => {
        type(e.target.value);
        onChange(parseNumberField(e.target.value, fallback));
      }}
      onBlur={() => type(String(value))}
    />
  );
}

export interface ArgsFieldProps {
  args: string[];
  placeholder: string;
  onChange: (args: string[]) => void;
}

export function ArgsField({ args, placeholder, onChange }: ArgsFieldProps) {
  const [text, type] = useDraft(
    args,
    (list) => list.join(' '),
    (t, list) => splitArgs(t).join('\u0000') === list.join('\u0000'),
  );
  return (
    <input
      className="setting-input"
      value={text}
      placeholder={placeholder}
      onChange={(e) => {
        type(e.target.value);
        onChange(splitArgs(e.target.value));
      }}
      onBlur={() => type(args.join(' '))}
    />
  );
}

import { useEffect, useRef, useState, type FormEvent } from 'react';
import {
  NUMBER_FIELDS,
  type NumberFieldKey,
  type NumberFieldDef,
  type NumberText,
} from './numberFields';
import { splitArgs } from './settingsEdits';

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
  def: NumberFieldDef;
  text: string;
  // The field's message while its text is refused.
  error: string | null;
  onInput: (entry: NumberText) => void;
  onBlur: () => void;
}

// The text stays as typed, also when it is refused: the message beside it says why.
export function NumberField({ def, text, error, onInput, onBlur }: NumberFieldProps) {
  // Text that is no number reads as empty and changes no value, so React reports no change:
  // every input event is read.
  const read = (e: FormEvent<HTMLInputElement>) =>
    onInput({ text: e.currentTarget.value, bad: e.currentTarget.validity.badInput });
  return (
    <>
      <input
        type="number"
        className={error ? 'setting-input number invalid' : 'setting-input number'}
        min={def.min}
        max={def.max}
        value={text}
        aria-invalid={error !== null}
        onChange={read}
        onInput={read}
        onBlur={onBlur}
      />
      {error && (
        <span className="setting-error" role="alert">
          {error}
        </span>
      )}
    </>
  );
}

// What the dialog hands each number field: its text and message, and where edits go.
export interface NumberFields {
  text: (key: NumberFieldKey) => string;
  error: (key: NumberFieldKey) => string | null;
  input: (key: NumberFieldKey, entry: NumberText) => void;
  blur: (key: NumberFieldKey) => void;
}

export function BoundNumberField({
  fields,
  field,
}: {
  fields: NumberFields;
  field: NumberFieldKey;
}) {
  return (
    <NumberField
      def={NUMBER_FIELDS[field]}
      text={fields.text(field)}
      error={fields.error(field)}
      onInput={(entry) => fields.input(field, entry)}
      onBlur={() => fields.blur(field)}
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

import { MAX_STEPS_MAX, MAX_STEPS_MIN } from '../../services/configYaml';
import type { SettingsSectionKey } from './settingsSections';

export type NumberFieldKey = 'fontSize' | 'tabSize' | 'terminalFontSize' | 'cliPort' | 'maxSteps';

export interface NumberFieldDef {
  label: string;
  min: number;
  max: number;
  // What an emptied field stores.
  fallback: number;
  section: SettingsSectionKey;
}

export const NUMBER_FIELDS: Record<NumberFieldKey, NumberFieldDef> = {
  fontSize: { label: '字体大小', min: 10, max: 24, fallback: 14, section: 'general' },
  tabSize: { label: 'Tab 大小', min: 1, max: 8, fallback: 2, section: 'general' },
  terminalFontSize: { label: '终端字体大小', min: 10, max: 24, fallback: 14, section: 'general' },
  cliPort: { label: 'CLI 端口', min: 1024, max: 65535, fallback: 4808, section: 'general' },
  maxSteps: {
    label: '最大步数',
    min: MAX_STEPS_MIN,
    max: MAX_STEPS_MAX,
    fallback: 30,
    section: 'model',
  },
};

export const NUMBER_FIELD_KEYS = Object.keys(NUMBER_FIELDS) as NumberFieldKey[];

// What a number field holds: its text, and whether the web view found it no number at all
// (a number input then reports its text as empty).
export interface NumberText {
  text: string;
  bad: boolean;
}

export type NumberReading = { value: number } | { error: string };

export const numberFieldMessage = ({ label, min, max }: NumberFieldDef) =>
  `${label}须为 ${min} 到 ${max} 之间的整数`;

// A whole number within the field's limits; an emptied field takes its fallback. Anything
// else (1e9, 14.5, 20 digits, 0) is refused with the field's message.
export function readNumberField({ text, bad }: NumberText, def: NumberFieldDef): NumberReading {
  const trimmed = text.trim();
  if (!bad && trimmed === '') return { value: def.fallback };
  if (bad || !/^\d+$/.test(trimmed)) return { error: numberFieldMessage(def) };
  const value = Number(trimmed);
  if (value < def.min || value > def.max) return { error: numberFieldMessage(def) };
  return { value };
}

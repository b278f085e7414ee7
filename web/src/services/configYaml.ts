import { parse } from 'yaml';

export type ConfigSections = Record<string, Record<string, string>>;

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

const isMapping = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// A value as text: a scalar as YAML reads it (quotes, escapes and comments resolved), a null
// as empty; lists hold no text.
function valueText(value: unknown): string | null {
  if (value === null || value === undefined) return '';
  if (typeof value === 'object') return null;
  return String(value);
}

// Each scalar below a section, deeper mappings flattened into it, a later key over an earlier.
function flatten(mapping: Record<string, unknown>, into: Record<string, string>) {
  for (const [key, value] of Object.entries(mapping)) {
    if (isMapping(value)) {
      flatten(value, into);
      continue;
    }
    const text = valueText(value);
    if (text !== null) into[key] = text;
  }
}

function readAsYaml(text: string): ConfigSections | null {
  let root: unknown;
  try {
    root = parse(text, { uniqueKeys: false });
  } catch {
    return null;
  }
  const result: ConfigSections = Object.create(null);
  if (!isMapping(root)) return result;
  for (const [key, value] of Object.entries(root)) {
    const section: Record<string, string> = Object.create(null);
    if (isMapping(value)) {
      flatten(value, section);
    } else {
      const text = valueText(value);
      if (text) section._value = text;
    }
    result[key] = section;
  }
  return result;
}

// Text that is not YAML (tab indents, say), read line by line as it always was: unindented
// "key:" lines open sections, indented "key: value" lines fill the current one, raw text.
function readAsLines(text: string): ConfigSections {
  const result: ConfigSections = Object.create(null);
  let current: Record<string, string> | null = null;
  for (const rawLine of text.split('\n')) {
    const line = rawLine.endsWith('\r') ? rawLine.slice(0, -1) : rawLine;
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) continue;
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    const value = line.slice(colon + 1).trim();
    if (!/^\s/.test(line)) {
      if (!hasOwn(result, key)) result[key] = Object.create(null);
      current = result[key];
      if (value !== '') current._value = value;
    } else if (current) {
      current[key] = value;
    }
  }
  return result;
}

// Top-level keys as sections, each holding the scalars below it (a top-level scalar under
// `_value`), values as YAML reads them.
export function parseConfigYaml(text: string): ConfigSections {
  return readAsYaml(text) ?? readAsLines(text);
}

// The limits of the settings' 最大步数 field.
export const MAX_STEPS_MIN = 1;
export const MAX_STEPS_MAX = 100;

// agent.maxSteps when it is a whole number within the field's limits; anything else counts
// as not set (and is said so on the console).
export function maxStepsFromConfig(sections: ConfigSections): number | null {
  const agent = hasOwn(sections, 'agent') ? sections.agent : null;
  const raw = agent?.maxSteps?.trim();
  if (!raw) return null;
  const steps = /^\d+$/.test(raw) ? Number(raw) : NaN;
  if (steps >= MAX_STEPS_MIN && steps <= MAX_STEPS_MAX) return steps;
  console.warn(
    `[settingsService] 配置文件的 maxSteps 须为 ${MAX_STEPS_MIN} 到 ${MAX_STEPS_MAX} 之间的整数:`,
    raw,
  );
  return null;
}

export type ConfigSections = Record<string, Record<string, string>>;

// A two-level subset of YAML: unindented "key:" lines open sections, indented "key: value"
// lines fill the current one (deeper nesting is flattened). Values stay raw text.
export function parseConfigYaml(text: string): ConfigSections {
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
      if (!Object.prototype.hasOwnProperty.call(result, key)) result[key] = Object.create(null);
      current = result[key];
      if (value !== '') current._value = value;
    } else if (current) {
      current[key] = value;
    }
  }
  return result;
}

// agent.maxSteps read from its leading digits; only a number above 0 counts.
export function maxStepsFromConfig(sections: ConfigSections): number | null {
  const agent = Object.prototype.hasOwnProperty.call(sections, 'agent') ? sections.agent : null;
  const raw = agent?.maxSteps;
  if (!raw) return null;
  const steps = Number.parseInt(raw, 10);
  return steps > 0 ? steps : null;
}

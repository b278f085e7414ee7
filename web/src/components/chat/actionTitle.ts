export const UNNAMED_TOOL = '工具执行';
export const TITLE_LIMIT = 100;

function valueText(value: unknown): string {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

// The arguments as the title shows them: an object's members in order, a list's elements named
// by position; a text or number argument as it is; nothing for no arguments.
export function argsSummary(args: unknown): string {
  if (typeof args === 'string') return args;
  if (typeof args === 'number' || typeof args === 'boolean') return String(args);
  if (args === null || typeof args !== 'object') return '';
  const members = Array.isArray(args)
    ? args.map((value, index) => [String(index), value] as const)
    : Object.entries(args as Record<string, unknown>);
  return members.map(([name, value]) => name + ': "' + valueText(value) + '"').join(', ');
}

// The tool call's one-line title; a title over the limit is cut there and gets "...".
export function actionTitle(toolName: string | undefined, args: unknown): string {
  const summary = argsSummary(args);
  const title = (toolName || UNNAMED_TOOL) + (summary ? '(' + summary + ')' : '');
  const chars = Array.from(title);
  return chars.length > TITLE_LIMIT ? chars.slice(0, TITLE_LIMIT).join('') + '...' : title;
}

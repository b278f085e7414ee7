import type { TreeNode } from '../../types/fileTree';
import type { AgentPreset, ContextTag } from '../../types/chat';
import type { SlashCommand } from '../../types/backend';
import { AGENT_PRESETS } from './chatPresets';

export const MAX_FILE_SUGGESTIONS = 50;

export type Suggestion =
  | { kind: 'command'; command: SlashCommand }
  | { kind: 'agent'; agent: AgentPreset }
  | { kind: 'context'; file: ContextTag };

function contains(text: string | undefined, query: string): boolean {
  return (text ?? '').toLowerCase().includes(query.toLowerCase());
}

export function commandSuggestions(commands: SlashCommand[], query: string): Suggestion[] {
  return commands
    .filter((command) => contains(command.name, query) || contains(command.description, query))
    .map((command) => ({ kind: 'command', command }));
}

export function agentSuggestions(query: string): Suggestion[] {
  return AGENT_PRESETS.filter((agent) => contains(agent.name, query)).map((agent) => ({
    kind: 'agent',
    agent,
  }));
}

export function fileSuggestions(files: ContextTag[], query: string): Suggestion[] {
  const matching = query ? files.filter((file) => contains(file.name, query)) : files;
  return matching.slice(0, MAX_FILE_SUGGESTIONS).map((file) => ({ kind: 'context', file }));
}

// The files of a tree, depth first in tree order; folders give no entry of their own.
export function flattenFiles(nodes: TreeNode[]): ContextTag[] {
  const files: ContextTag[] = [];
  const walk = (list: TreeNode[]) => {
    for (const node of list) {
      if (node.isDir) walk(node.children ?? []);
      else files.push({ id: node.path, type: 'file', name: node.name, path: node.path });
    }
  };
  walk(nodes);
  return files;
}

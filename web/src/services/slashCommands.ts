import type { SlashCommand } from '../types/backend';
import { DEFAULT_CLI_PORT, backendHttpUrl } from './backendAddress';

// GET /chat/commands. Rejects on a failed request or an unsuccessful status, so that the chat
// input asks again at the next "/".
export async function fetchSlashCommands(port: number | null | undefined): Promise<SlashCommand[]> {
  const reply = await fetch(backendHttpUrl(port ?? DEFAULT_CLI_PORT, '/chat/commands'));
  if (!reply.ok) throw new Error('HTTP ' + reply.status);
  return slashCommandList(await reply.json());
}

// The slash commands of a reply: its `data` member, else the whole reply; anything that is not
// a list, and entries without a text name, count for nothing.
export function slashCommandList(reply: unknown): SlashCommand[] {
  const list =
    reply && typeof reply === 'object' && !Array.isArray(reply) && 'data' in reply
      ? (reply as { data: unknown }).data
      : reply;
  if (!Array.isArray(list)) return [];
  return list
    .filter((entry) => entry && typeof entry === 'object' && typeof entry.name === 'string')
    .map((entry) => ({
      name: entry.name as string,
      description: typeof entry.description === 'string' ? entry.description : '',
    }));
}

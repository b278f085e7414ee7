import { invoke } from './bridge';

// Opens a web, mail or telephone address with the system's default handler.
export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url });
}

// Shows a file or folder selected in the file manager.
export function revealItemInDir(path: string): Promise<void> {
  return invoke('plugin:opener|reveal_item_in_dir', { path });
}

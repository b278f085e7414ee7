import { fileService } from '../../services/fileService';
import { imageMimeType, isImageFile } from '../../services/fileKinds';
import { baseName } from '../../services/workspacePaths';
import type { ContextTag, InputAttachment } from '../../types/chat';

export const PASTED_IMAGE_NAME = 'pasted-image.png';
export const PASTED_TEXT_NAME = 'pasted-text.txt';
// The web view lays out a text box's whole text at every change, about 1.5 to 4 ms per 1,000
// characters: a longer paste would hold the page for longer than a frame at each keystroke, so
// it is attached as a text file instead of going into the box.
export const LARGE_PASTE_CHARS = 20_000;

export function attachmentId(kind: 'img' | 'file'): string {
  return kind + '-' + Date.now() + '-' + Math.random().toString(36).slice(2, 6).padEnd(4, '0');
}

// Reads the files picked in the dialog, in order; a path already attached, or one that fails to
// read, is passed over.
export async function readPickedFiles(
  paths: string[],
  attached: InputAttachment[],
): Promise<InputAttachment[]> {
  const added: InputAttachment[] = [];
  const seen = new Set(attached.map((a) => a.path).filter((p): p is string => p !== undefined));
  for (const path of paths) {
    if (seen.has(path)) continue;
    seen.add(path);
    const name = baseName(path);
    try {
      if (isImageFile(path)) {
        const base64 = await fileService.readFileBinary(path);
        const content = 'data:' + imageMimeType(path) + ';base64,' + base64;
        added.push({ id: attachmentId('img'), name, type: 'image', content, path });
      } else {
        const content = await fileService.readFile(path);
        added.push({ id: attachmentId('file'), name, type: 'text', content, path });
      }
    } catch {
      // an unreadable file is simply not attached
    }
  }
  return added;
}

function readAs(file: File, how: 'dataUrl' | 'text'): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ''));
    reader.onerror = () => reject(reader.error);
    if (how === 'dataUrl') reader.readAsDataURL(file);
    else reader.readAsText(file);
  });
}

// A pasted file: an image as a data URL, anything else as text.
export async function readPastedFile(file: File): Promise<InputAttachment> {
  if (file.type.startsWith('image/')) {
    const content = await readAs(file, 'dataUrl');
    return {
      id: attachmentId('img'),
      name: file.name || PASTED_IMAGE_NAME,
      type: 'image',
      content,
    };
  }
  const content = await readAs(file, 'text');
  return { id: attachmentId('file'), name: file.name, type: 'text', content };
}

// A pasted text too long for the text box, as a text attachment; null for any other paste.
export function largePastedText(data: DataTransfer | null): InputAttachment | null {
  const text = data?.getData('text/plain') ?? '';
  if (text.length <= LARGE_PASTE_CHARS) return null;
  return { id: attachmentId('file'), name: PASTED_TEXT_NAME, type: 'text', content: text };
}

// The file a paste attaches, or null when the paste goes into the text as usual.
export function pastedFile(data: DataTransfer | null): File | null {
  if (!data) return null;
  const items = Array.from(data.items ?? []);
  if (items.some((item) => item.type.startsWith('image/'))) {
    const item = items.find((entry) => entry.kind === 'file');
    return item?.getAsFile() ?? null;
  }
  const first = data.files?.[0];
  return first && first.type.startsWith('image/') ? first : null;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Removes one tag. Its "#name" references leave the text (with the blanks after them) only when
// no other tag of the same name stays, and only where "#name" stands as a whole word.
export function removeContextTag(
  text: string,
  tags: ContextTag[],
  id: string,
): { text: string; tags: ContextTag[] } {
  const removed = tags.find((tag) => tag.id === id);
  const rest = tags.filter((tag) => tag.id !== id);
  if (!removed || rest.some((tag) => tag.name === removed.name)) return { text, tags: rest };
  const reference = new RegExp(
    '(?<=^|\\s)#' + escapeRegExp(removed.name) + '(?=\\s|$)[^\\S\\r\\n]*',
    'g',
  );
  return { text: text.replace(reference, ''), tags: rest };
}

// The editor's models hold the text of open files while the user types; copying a large text
// into page state on every keystroke would stall typing. The editor registers each model here
// and the open-files hook reads the text only when it saves.

export interface LiveBuffer {
  text(): string;
  // Grows with every change of the text, so a save can tell whether typing happened meanwhile.
  version(): number;
  dispose(): void;
}

type EditListener = (path: string) => void;

const buffers = new Map<string, LiveBuffer>();
const listeners = new Set<EditListener>();

export const liveBuffers = {
  attach(path: string, buffer: LiveBuffer): void {
    const old = buffers.get(path);
    if (old && old !== buffer) old.dispose();
    buffers.set(path, buffer);
  },

  get(path: string): LiveBuffer | undefined {
    return buffers.get(path);
  },

  // Disposes every buffer whose file is no longer open.
  retain(openPaths: Iterable<string>): void {
    const keep = new Set(openPaths);
    for (const [path, buffer] of buffers) {
      if (keep.has(path)) continue;
      buffers.delete(path);
      buffer.dispose();
    }
  },

  // The user changed the text of a buffer.
  edited(path: string): void {
    for (const listener of listeners) listener(path);
  },

  onEdit(listener: EditListener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

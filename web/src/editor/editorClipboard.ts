// The editor's clipboard service for this window. The editor's own one, on a user agent that
// names Safari (this web view's does), starts a clipboard write on every key press and click
// for a later copy to complete: about 1.5 ms on the page thread per keystroke, and more for the
// clipboard behind it. The window lets the page use the clipboard without a user gesture, so
// plain reads and writes serve; the editor's keyboard copy and paste go through the text area's
// own clipboard events and never reach this.
export function editorClipboardService() {
  let findText = '';
  // Texts of a named kind stay in the page, as the editor's own service keeps them.
  const byKind = new Map<string, string>();
  return {
    _serviceBrand: undefined,
    async writeText(text: string, kind?: string): Promise<void> {
      if (kind) {
        byKind.set(kind, text);
        return;
      }
      await navigator.clipboard
        .writeText(text)
        .catch((error) => console.error('[editor] 写入剪贴板失败:', error));
    },
    async readText(kind?: string): Promise<string> {
      if (kind) return byKind.get(kind) ?? '';
      return navigator.clipboard.readText().catch(() => '');
    },
    readFindText: async () => findText,
    writeFindText: async (text: string) => {
      findText = text;
    },
    writeResources: async () => {},
    readResources: async () => [],
    hasResources: async () => false,
    clearInternalState: () => {},
    // none: the editor then pastes through the document's own paste command
    triggerPaste: () => undefined,
  };
}

// The preview's folder picker: a browser reveals only the chosen folder's name, never its path.
const GIVE_UP_MS = 60_000;

export function pickFolderInBrowser(): Promise<string | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.setAttribute('webkitdirectory', '');
    input.style.display = 'none';
    let settled = false;
    const finish = (result: string | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      input.remove();
      resolve(result);
    };
    const timer = setTimeout(() => finish(null), GIVE_UP_MS);
    input.addEventListener('change', () => {
      const first = input.files?.[0];
      if (!first) return finish(null);
      const name = first.webkitRelativePath.split('/')[0];
      console.log('[fileService] 浏览器选择文件夹:', name);
      finish(name || null);
    });
    // Browsers that report a cancelled picker need not wait for the time-out.
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}

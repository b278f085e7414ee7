import { pointOnSelector } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

// Puts a folder into the page's store as the project to reopen, then starts the application
// again so that it comes back as the active project.
export async function openProjectAtStart(run, path, name) {
  // The page's store makes its tables on its first use after the start.
  await waitFor(
    () =>
      run.app.execAsync(`const done = arguments[0];
        const request = indexedDB.open('WrenHavenDB');
        request.onsuccess = () => {
          const ready = request.result.objectStoreNames.contains('projects');
          request.result.close();
          done(ready);
        };
        request.onerror = () => done(false);`),
    30000,
    'the page store',
  );
  const stored = await run.app.execAsync(
    `const [path, name, done] = arguments;
    const request = indexedDB.open('WrenHavenDB');
    request.onerror = () => done(String(request.error));
    request.onsuccess = () => {
      const db = request.result;
      try {
        const tx = db.transaction(['projects', 'globalSettings'], 'readwrite');
        tx.objectStore('projects').put({ id: path, name, sortOrder: 0, addedAt: new Date().toISOString() });
        tx.objectStore('globalSettings').put({ key: 'lastActiveProject', value: JSON.stringify(path) });
        tx.oncomplete = () => { db.close(); done(true); };
        tx.onerror = () => done(String(tx.error));
      } catch (error) {
        db.close();
        done(String(error));
      }
    };`,
    [path, name],
  );
  if (stored !== true) throw new Error(`could not store the project: ${stored}`);
  await run.restart();
}

// The centre of the first element that matches, in the page's CSS pixels, once a press there
// lands on it.
export function centreOf(app, selector) {
  return pointOnSelector(app, selector);
}

import { isNativeHost } from '../platform/bridge';

export { isNativeHost };

// The file service's copy of the host check tells in the console what it saw.
export function isNativeHostLogged(): boolean {
  const result = isNativeHost();
  console.debug('[fileService] isNativeHost:', result, {
    internals: window.__WRENHAVEN_INTERNALS__ !== undefined,
    bridge: window.__WRENHAVEN__ !== undefined,
  });
  return result;
}

import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';

// Some jsdom builds lack Web Crypto's subtle interface; Node's own serves in its place.
if (!globalThis.crypto?.subtle) {
  const nodeCrypto = await import(/* @vite-ignore */ 'node:crypto' as string);
  Object.defineProperty(globalThis, 'crypto', { value: nodeCrypto.webcrypto, configurable: true });
}

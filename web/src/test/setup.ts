import '@testing-library/jest-dom/vitest';
import 'fake-indexeddb/auto';
import { configure } from '@testing-library/react';

// Waits are for a condition; on a loaded machine it can take seconds to come true.
configure({ asyncUtilTimeout: 10_000 });

// Some jsdom builds lack Web Crypto's subtle interface; Node's own serves in its place.
if (!globalThis.crypto?.subtle) {
  const nodeCrypto = await import(/* @vite-ignore */ 'node:crypto' as string);
  Object.defineProperty(globalThis, 'crypto', { value: nodeCrypto.webcrypto, configurable: true });
}

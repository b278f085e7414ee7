import { defineConfig } from 'vitest/config';

// Library code is split into the chunks the shell embeds: ReactDOM, the React core with the
// editor's loader, the Markdown and highlighting stack, and the terminal.
function chunkFor(id: string): string | undefined {
  if (!id.includes('/node_modules/')) return undefined;
  if (/\/node_modules\/(react-dom|scheduler)\//.test(id)) return 'vendor-react';
  if (/\/node_modules\/(react|@monaco-editor\/loader|@monaco-editor\/react|state-local)\//.test(id))
    return 'monaco-editor';
  if (/\/node_modules\/@xterm\//.test(id)) return 'xterm';
  if (/\/node_modules\/dexie\//.test(id)) return undefined;
  return 'syntax-highlighter';
}

export default defineConfig({
  base: '/',
  build: {
    outDir: process.env.WH_PAGE_OUT_DIR || 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: { output: { manualChunks: chunkFor } },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    // A loaded machine runs a test several times slower than an idle one: the ceilings are for a
    // test that hangs, not a measure of speed (that lives in bench/).
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});

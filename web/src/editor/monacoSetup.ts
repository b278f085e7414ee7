import { loader } from '@monaco-editor/react';

// The editor's own files are served from the page's origin, never from a CDN.
loader.config({ paths: { vs: '/vs' } });

import { afterEach, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';

// token, dark, light
const COLOURS = [
  ['--cb-vscode-editor-background', '#1e1e1e', '#ffffff'],
  ['--cb-vscode-sideBar-background', '#252526', '#f9fafb'],
  ['--cb-vscode-input-background', '#3c3c3c', '#f3f4f6'],
  ['--cb-vscode-foreground', '#cccccc', '#27272a'],
  ['--cb-vscode-button-background', '#0e639c', '#615ced'],
  ['--cb-vscode-button-foreground', '#ffffff', '#ffffff'],
  ['--cb-vscode-button-hoverBackground', '#1177bb', '#4f46e5'],
  ['--cb-vscode-list-hoverBackground', '#2a2d2e', '#f3f4f6'],
  ['--cb-vscode-list-activeSelectionBackground', '#094771', '#eef2ff'],
  ['--cb-vscode-widget-border', '#414141', '#e4e4e7'],
  ['--cb-vscode-panel-border', '#474747', '#e4e4e7'],
  ['--cb-text-primary', '#cccccc', '#18181b'],
  ['--cb-text-secondary', '#858699', '#71717a'],
  ['--cb-border-color', '#4a5568', '#e4e4e7'],
  ['--cb-accent', '#6b7cff', '#615ced'],
  ['--cb-accent-light', '#7b8dff', '#4f46e5'],
  ['--cb-success', '#4ade80', '#1a7f37'],
  ['--cb-warning', '#f59e0b', '#bf8700'],
  ['--cb-error', '#ef4444', '#cf222e'],
  // a white thumb cannot be seen on the light theme's white
  ['--cb-scrollbar-thumb', '#ffffff33', '#00000033'],
  ['--cb-scrollbar-thumb-hover', '#ffffff59', '#00000059'],
];
// the test runner blanks imported style sheets, so the file is read as it is (from web/)
const sheet = readFileSync('src/styles/theme.css', 'utf8');
const FIXED = ['--font-sans', '--font-mono', '--font-size-base', '--line-height-relaxed'];

afterEach(() => {
  document.head.innerHTML = '';
  document.documentElement.removeAttribute('data-theme');
});

it('switches every colour token with data-theme and keeps the font tokens', () => {
  const style = document.createElement('style');
  style.textContent = sheet;
  document.head.appendChild(style);
  const root = document.documentElement;
  const read = (token: string) => getComputedStyle(root).getPropertyValue(token).trim();

  root.setAttribute('data-theme', 'dark');
  expect(COLOURS.map(([token]) => read(token))).toEqual(COLOURS.map(([, dark]) => dark));
  const fonts = FIXED.map(read);
  expect(fonts.every((value) => value !== '')).toBe(true);

  root.setAttribute('data-theme', 'light');
  expect(COLOURS.map(([token]) => read(token))).toEqual(COLOURS.map(([, , light]) => light));
  expect(FIXED.map(read)).toEqual(fonts);
});

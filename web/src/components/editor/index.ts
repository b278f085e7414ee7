export { EditorPanel } from './EditorPanel';
export type { EditorPanelProps } from './EditorPanel';

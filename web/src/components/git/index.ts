export { GitPanel } from './GitPanel';
export type { GitPanelProps } from './GitPanel';
export { GitFileGroup } from './GitFileGroup';
export { projectFilePath } from './gitFiles';

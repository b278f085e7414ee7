export { fileService } from './fileService';
export type { OpenFileDialogOptions, SaveFileDialogOptions } from './fileService';
export { gitService } from './gitService';
export { isNativeHost } from './host';
export { toTreeNode } from './treeNode';
export { getLanguageFromPath, imageMimeType, isImageFile } from './fileKinds';

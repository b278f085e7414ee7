import { expect, it } from 'vitest';
import { getLanguageFromPath, imageMimeType, isImageFile } from './fileKinds';

it.each([
  ['/p/photo.JPG', true, 'image/jpeg'],
  ['/p/a.jpeg', true, 'image/jpeg'],
  ['/p/logo.png', true, 'image/png'],
  ['/p/icon.ico', true, 'image/x-icon'],
  ['/p/scan.tif', true, 'image/tiff'],
  ['/p/pic.avif', true, 'image/avif'],
  ['/p/vector.svg', false, 'image/png'],
  ['/p/phone.heic', false, 'image/png'],
])('%s is an image: %s (%s)', (path, image, mime) => {
  expect(isImageFile(path)).toBe(image);
  expect(imageMimeType(path)).toBe(mime);
});

it.each([
  ['/p/Makefile', 'Plain Text'],
  ['/p/config.YML', 'YAML'],
  ['/p/App.tsx', 'TypeScript React'],
  ['/p/archive.tar.gz', 'Plain Text'],
  ['/p/.bashrc', 'Plain Text'],
  ['/p/run.bash', 'Bash'],
  ['/p/v1.2/Makefile', 'Plain Text'],
  ['/p/toString', 'Plain Text'],
])('%s is %s', (path, language) => {
  expect(getLanguageFromPath(path)).toBe(language);
});

export * from './records';
export * from './database';
export * from './messageContents';
export * from './conversations';
export * from './projects';
export * from './settingRows';
export * from './apiKeyProtection';
export * from './localStorageKeys';

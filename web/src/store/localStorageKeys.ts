// The page's only persistent values outside IndexedDB.
export const THEME_STORAGE_KEY = 'wrenhaven-theme';
export const LEGACY_SETTINGS_STORAGE_KEY = 'wrenhaven-settings';

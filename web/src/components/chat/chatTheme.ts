// The theme the chat view hands down: "dark", or anything else for the light look.
export type ChatTheme = 'dark' | 'light' | (string & {});

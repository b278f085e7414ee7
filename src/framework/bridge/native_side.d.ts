// What the native side has put on the page's window when the bridge script runs: the script
// message handler of the window process, and the web-process extension's side channel (absent
// where the extension did not load).

interface BridgeMessageHandler {
  // Answers with the envelope's JSON text, or [envelope, payload] for a large answer.
  postMessage(message: unknown): Promise<unknown>;
}

interface BridgeSideChannel {
  // Sends a small call's text; `done` gets the envelope's text. False: the text was refused.
  call?(text: string, done: (reply: unknown) => void): boolean;
  // Puts a large text into a memory file for the window; its token, or not a string on failure.
  stage(text: string): unknown;
  // Hands over every pushed answer with its token; the body is not a string when it was lost.
  attach(receiver: (token: string, body: unknown) => void): void;
}

interface Window {
  webkit?: { messageHandlers?: { wrenhaven?: BridgeMessageHandler } };
  __WRENHAVEN_SIDE__?: BridgeSideChannel;
  __WRENHAVEN_INTERNALS__?: unknown;
  __WRENHAVEN__?: unknown;
}

// The one short message the page shows at a time.
export interface ToastState {
  text: string;
  // a new key per call remounts the element, so its fade starts over
  key: number;
}

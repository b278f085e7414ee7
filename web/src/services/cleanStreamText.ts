const EMPTY_ELEMENT = /<([A-Za-z][A-Za-z0-9]*)[^>]*><\/\1>/g;
const SELF_CLOSING_TAG = /<[A-Za-z][A-Za-z0-9]*[^>]*\/>/g;
const BLANK_RUN = /\n{3,}/g;

// Streamed answers carry stray empty markup and long blank runs; the chat shows them cleaned.
export function cleanStreamText(text: string): string {
  return text.replace(EMPTY_ELEMENT, '').replace(SELF_CLOSING_TAG, '').replace(BLANK_RUN, '\n\n');
}

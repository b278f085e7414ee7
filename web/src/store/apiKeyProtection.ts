import { AppDatabase } from './database';
import type { ProtectedApiKey } from './records';

// The AES key lives as a non-extractable CryptoKey in this globalSettings row, so its bytes
// never leave the web view's crypto service.
const CIPHER_KEY_ROW = 'apiKeyCipher';
const IV_BYTES = 12;

let cipherKeyPromise: Promise<CryptoKey> | null = null;

function looksLikeCryptoKey(value: unknown): value is CryptoKey {
  return (
    typeof value === 'object' &&
    value !== null &&
    'algorithm' in value &&
    'usages' in value &&
    (value as CryptoKey).type === 'secret'
  );
}

async function loadOrCreateCipherKey(): Promise<CryptoKey> {
  const row = await AppDatabase.globalSettings.get(CIPHER_KEY_ROW);
  if (row && looksLikeCryptoKey(row.value)) return row.value;
  const fresh = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
  // Only database work inside the transaction; the key was made before it opened.
  return AppDatabase.transaction('rw', AppDatabase.globalSettings, async () => {
    const again = await AppDatabase.globalSettings.get(CIPHER_KEY_ROW);
    if (again && looksLikeCryptoKey(again.value)) return again.value;
    await AppDatabase.globalSettings.put({ key: CIPHER_KEY_ROW, value: fresh });
    return fresh;
  });
}

function cipherKey(): Promise<CryptoKey> {
  if (!cipherKeyPromise) {
    cipherKeyPromise = loadOrCreateCipherKey().catch((error: unknown) => {
      cipherKeyPromise = null;
      throw error;
    });
  }
  return cipherKeyPromise;
}

export function isProtectedApiKey(value: unknown): value is ProtectedApiKey {
  return (
    typeof value === 'object' &&
    value !== null &&
    ArrayBuffer.isView((value as ProtectedApiKey).iv) &&
    ArrayBuffer.isView((value as ProtectedApiKey).ciphertext)
  );
}

// Seals a plain key for storage; the empty key stays the empty text. Call it before opening a
// transaction: a Dexie transaction commits as soon as it awaits anything but the database.
export async function protectApiKey(plain: string): Promise<ProtectedApiKey | string> {
  if (plain === '') return '';
  const key = await cipherKey();
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const sealed = await crypto.subtle.encrypt(
    { name: 'AES-GCM', iv },
    key,
    new TextEncoder().encode(plain),
  );
  return { iv, ciphertext: new Uint8Array(sealed) };
}

// Gives the plain key of a stored value: text (empty, or plain from an earlier version) as it
// is, a sealed value opened, anything unreadable as the empty key.
export async function revealApiKey(stored: unknown): Promise<string> {
  if (typeof stored === 'string') return stored;
  if (!isProtectedApiKey(stored)) return '';
  try {
    const key = await cipherKey();
    const plain = await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: stored.iv },
      key,
      stored.ciphertext,
    );
    return new TextDecoder().decode(plain);
  } catch (error) {
    console.warn('[settingsService] API key could not be decrypted:', error);
    return '';
  }
}

import Dexie from 'dexie';
import { AppDatabase, DATABASE_NAME } from '../store/database';

// Drops the page's database so a test starts from an empty profile; the next operation
// opens it again.
export async function freshDatabase(): Promise<void> {
  AppDatabase.close({ disableAutoOpen: false });
  await Dexie.delete(DATABASE_NAME);
}

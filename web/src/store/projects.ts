import { AppDatabase } from './database';
import type { ProjectRecord } from './records';

export async function listProjects(): Promise<ProjectRecord[]> {
  return AppDatabase.projects.orderBy('sortOrder').toArray();
}

export async function putProject(project: ProjectRecord): Promise<void> {
  await AppDatabase.projects.put(project);
}

export async function deleteProject(projectId: string): Promise<void> {
  await AppDatabase.projects.delete(projectId);
}

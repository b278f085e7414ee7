import type { ReactNode } from 'react';

export function SettingRow({ label, control }: { label: string; control: ReactNode }) {
  return (
    <div className="setting-item">
      <span className="setting-label">{label}</span>
      <div className="setting-control">{control}</div>
    </div>
  );
}

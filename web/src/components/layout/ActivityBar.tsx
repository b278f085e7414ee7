import { Icon } from '../shared';
import type { Theme } from '../../layout/theme';

export type ActivityId = 'sessions' | 'explorer' | 'skills' | 'agents';

export const ACTIVITIES: ReadonlyArray<{ id: ActivityId; icon: string; title: string }> = [
  { id: 'sessions', icon: 'sessions', title: '对话管理' },
  { id: 'explorer', icon: 'explorer', title: '项目管理' },
  { id: 'skills', icon: 'skills', title: 'Skills' },
  { id: 'agents', icon: 'agents', title: 'Agents' },
];

export interface ActivityBarProps {
  activeActivity: string;
  theme: Theme;
  onActivityChange?: (id: string) => void;
  onToggleTheme?: () => void;
}

// Outline suns: a full one for the dark theme (turns the light on), a half one for the light.
function SunIcon({ theme }: { theme: Theme }) {
  return (
    <svg
      width={20}
      height={20}
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      className="icon theme-sun"
      aria-hidden="true"
    >
      {theme === 'dark' ? (
        <>
          <circle cx="10" cy="10" r="3.5" />
          <path d="M10 1.5v2M10 16.5v2M1.5 10h2M16.5 10h2M4 4l1.4 1.4M14.6 14.6 16 16M4 16l1.4-1.4M14.6 5.4 16 4" />
        </>
      ) : (
        <>
          <circle cx="10" cy="10" r="4.5" />
          <path d="M10 5.5a4.5 4.5 0 0 1 0 9z" fill="currentColor" />
          <path d="M10 1.5v1.5M10 17v1.5M1.5 10H3M17 10h1.5" />
        </>
      )}
    </svg>
  );
}

export function ActivityBar({
  activeActivity,
  theme,
  onActivityChange,
  onToggleTheme,
}: ActivityBarProps) {
  return (
    <div className="activity-bar">
      <div className="activity-bar-top">
        {ACTIVITIES.map(({ id, icon, title }) => (
          <button
            key={id}
            type="button"
            className={`activity-btn${activeActivity === id ? ' active' : ''}`}
            title={title}
            data-activity={id}
            onClick={() => onActivityChange?.(activeActivity === id ? 'explorer' : id)}
          >
            <Icon name={icon} size={24} />
          </button>
        ))}
      </div>
      <div className="activity-bar-bottom">
        <button
          type="button"
          className="activity-btn theme-toggle"
          title={theme === 'dark' ? '切换到亮色模式' : '切换到暗色模式'}
          onClick={() => onToggleTheme?.()}
        >
          <SunIcon theme={theme} />
        </button>
        <button
          type="button"
          className="activity-btn"
          title="设置"
          data-activity="settings"
          onClick={() => onActivityChange?.('settings')}
        >
          <Icon name="settings" size={24} />
        </button>
      </div>
    </div>
  );
}

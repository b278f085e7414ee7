import { isIconName } from './iconPaths';
import { ICON_PATHS } from './iconPaths';

export interface IconProps {
  name: string;
  size?: number;
  className?: string;
}

// Stroke colour follows the text colour that the `icon` class sets.
export function Icon({ name, size = 16, className = '' }: IconProps) {
  if (!isIconName(name)) return null;
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={`icon ${className}`}
      aria-hidden="true"
    >
      <path d={ICON_PATHS[name]} />
    </svg>
  );
}

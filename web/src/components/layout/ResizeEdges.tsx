import type { ResizeDirection } from '../../platform/window';
import { startWindowResize } from './windowDrag';

export const RESIZE_EDGES: ReadonlyArray<[className: string, direction: ResizeDirection]> = [
  ['resize-top', 'North'],
  ['resize-bottom', 'South'],
  ['resize-left', 'West'],
  ['resize-right', 'East'],
  ['resize-top-left', 'NorthWest'],
  ['resize-top-right', 'NorthEast'],
  ['resize-bottom-left', 'SouthWest'],
  ['resize-bottom-right', 'SouthEast'],
];

export function ResizeEdges() {
  return (
    <>
      {RESIZE_EDGES.map(([className, direction]) => (
        <div
          key={className}
          className={`resize-edge ${className}`}
          data-direction={direction}
          onMouseDown={(e) => startWindowResize(direction, e)}
        />
      ))}
    </>
  );
}

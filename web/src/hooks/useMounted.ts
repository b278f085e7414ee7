import { useEffect, useRef } from 'react';

// True while the component is mounted: a step that awaited the shell checks it before it
// touches state.
export function useMounted() {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}

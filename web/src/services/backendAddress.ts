// The back end answers on the loopback host name that the page's content policy admits for
// HTTP and WebSocket connections, one port, no path prefix.
export const DEFAULT_CLI_PORT = 4808;
export const BACKEND_HOST = 'localhost';

export function backendHttpUrl(port: number, path: string): string {
  return `http://${BACKEND_HOST}:${port}${path}`;
}

export function backendWsUrl(port: number, query = ''): string {
  return `ws://${BACKEND_HOST}:${port}/ws${query ? '?' + query : ''}`;
}

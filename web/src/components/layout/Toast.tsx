export interface ToastState {
  text: string;
  // a new key per call remounts the element, so its fade starts over
  key: number;
}

export function Toast({ toast }: { toast: ToastState | null }) {
  if (!toast) return null;
  return (
    <div key={toast.key} className="toast-message" role="status">
      {toast.text}
    </div>
  );
}

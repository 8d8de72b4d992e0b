// The one notification of a window, shown in its status bar, with its display timer.
import { create } from "zustand";

export type ToastType = "success" | "info" | "warning" | "error";

export type ToastAction = { label: string; onClick: () => void };

export type Toast = {
  id: number;
  type: ToastType;
  message: string;
  description?: string;
  action?: ToastAction;
  timestamp: number;
  /** How long it stays, fixed when it was posted. */
  duration: number;
};

export type ToastOptions = {
  description?: string;
  action?: ToastAction | null;
  duration?: number;
};

const kDisplayMs: Record<ToastType, number> = {
  success: 4000,
  info: 5000,
  warning: 8000,
  error: 30000,
};
const kMinWithActionMs = 10000;

/** How long a notification stays: an explicit duration wins; an action keeps it 10 s at least. */
export function toastDuration(type: ToastType, options: ToastOptions = {}): number {
  if (options.duration !== undefined) return options.duration;
  const base = kDisplayMs[type];
  return options.action ? Math.max(base, kMinWithActionMs) : base;
}

type ToastState = {
  current: Toast | null;
  notify: (type: ToastType, message: string, options?: ToastOptions) => number;
  dismiss: () => void;
  pauseAutoDismiss: () => void;
  resumeAutoDismiss: () => void;
};

let nextId = 1;
let timer: ReturnType<typeof setTimeout> | null = null;

function stopTimer() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

export const useToastStore = create<ToastState>((set, get) => {
  const startTimer = (toast: Toast) => {
    stopTimer();
    timer = setTimeout(() => {
      timer = null;
      if (get().current?.id === toast.id) set({ current: null });
    }, toast.duration);
  };
  return {
    current: null,
    notify: (type, message, options = {}) => {
      const toast: Toast = {
        id: nextId++,
        type,
        message,
        description: options.description,
        action: options.action ?? undefined,
        timestamp: Date.now(),
        duration: toastDuration(type, options),
      };
      set({ current: toast });
      startTimer(toast);
      return toast.id;
    },
    dismiss: () => {
      stopTimer();
      set({ current: null });
    },
    pauseAutoDismiss: stopTimer,
    resumeAutoDismiss: () => {
      const current = get().current;
      if (current) startTimer(current);
    },
  };
});

/** Shorthand for posting a notification. */
export function showToast(type: ToastType, message: string, options?: ToastOptions): number {
  return useToastStore.getState().notify(type, message, options);
}

// A scripted stand-in for the program's script bridge in happy-dom: commands answer from a
// table (a function or a value; an Error-like `reject` rejects), events can be emitted, and
// every call is recorded.
type Handler = (event: { event: string; id: number; payload: unknown }) => void;
type Answer = unknown | ((args: Record<string, unknown>) => unknown);

export class FakeBridge {
  calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  /** How often the page reported its first painted screen. */
  shownNotices = 0;
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Map<number, Handler>>();
  private nextId = 1;

  answer(cmd: string, value: Answer): this {
    this.answers.set(cmd, value);
    return this;
  }

  reject(cmd: string, error: unknown): this {
    return this.answer(cmd, () => Promise.reject(error));
  }

  called(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  emit(event: string, payload: unknown) {
    for (const [id, handler] of [...(this.listeners.get(event) ?? [])]) handler({ event, id, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  install(label = "main") {
    const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
      this.calls.push({ cmd, args });
      if (cmd === "plugin:event|emit") {
        this.emit(String(args.event), args.payload);
        return null;
      }
      if (!this.answers.has(cmd)) throw `Command ${cmd} not found`;
      const answer = this.answers.get(cmd);
      return typeof answer === "function" ? await (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
    };
    const listen = async (event: string, handler: Handler) => {
      const id = this.nextId++;
      if (!this.listeners.has(event)) this.listeners.set(event, new Map());
      this.listeners.get(event)!.set(id, handler);
      return async () => {
        this.listeners.get(event)?.delete(id);
      };
    };
    (window as unknown as { __BF_BRIDGE__: unknown }).__BF_BRIDGE__ = {
      invoke,
      listen,
      once: listen,
      emit: (event: string, payload: unknown) => invoke("plugin:event|emit", { event, payload }),
      emitTo: () => Promise.resolve(null),
      transformCallback: () => this.nextId++,
      pageShown: () => {
        this.shownNotices++;
      },
      metadata: { currentWindow: { label }, currentWebview: { label } },
    };
    return this;
  }
}

export function uninstallBridge() {
  delete (window as unknown as { __BF_BRIDGE__?: unknown }).__BF_BRIDGE__;
}

/** Lets pending promise callbacks run. */
export const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// Follows the session registry for the whole signed-in window, not only while the Sessions tab
// is shown, so that a Houdini that crashes while the user is elsewhere is still told about.
import { useEffect } from "react";
import { useSessionsStore } from "../../stores/sessions";

export function useSessionWatch() {
  useEffect(() => {
    const store = useSessionsStore.getState();
    void store.refresh({ background: true });
    let stopped = false;
    let unlisten: (() => Promise<unknown>) | null = null;
    store
      .subscribe()
      .then((stop) => {
        if (stopped) void stop();
        else unlisten = stop;
      })
      .catch(() => undefined);
    return () => {
      stopped = true;
      if (unlisten) void unlisten();
    };
  }, []);
}

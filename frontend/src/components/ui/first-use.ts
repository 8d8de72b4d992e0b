// Controls repeated on every row of a long list (a card's menu, its tooltips) mount their popup
// machinery only when first used: until the pointer enters the control or it takes the
// keyboard's focus, the bare element stands in for it. The control is then rendered in its full
// form, which replaces the bare element; focus the bare element held moves to the new one.
// Never while a button is held on it: a press and a release on two different elements make no
// click, so a press on the bare element finishes there and the full form follows it (without the
// focus, which would open a tooltip the click had closed).
// The full forms are popups whose code loads apart from the page's start (popup-code.ts): the
// switch waits for it, and the bare element stays until then.
import {
  cloneElement,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactElement,
  type Ref,
} from "react";
import { loadedPopupParts, loadPopupParts } from "./popup-code";

type Handler<E> = ((event: E) => void) | undefined;

function chain<E>(first: Handler<E>, second: (event: E) => void): (event: E) => void {
  return (event) => {
    first?.(event);
    second(event);
  };
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

export type FirstUse = {
  /** True once the control has been used and the popup code is there. */
  used: boolean;
  /**
   * Marks the control used; with `keepFocus`, focus moves on to its full form, unless it left the
   * bare element while the popup code was loading.
   */
  markUsed: (keepFocus: boolean) => void;
  /** The full form's element, which takes the focus over. */
  fullRef: (element: HTMLElement | null) => void;
  /** The bare element's press state and the pending switch to the full form. */
  press: { held: boolean; timer: ReturnType<typeof setTimeout> | undefined };
};

export function useFirstUse(): FirstUse {
  const [used, setUsed] = useState(false);
  const full = useRef<HTMLElement | null>(null);
  const refocus = useRef(false);
  useLayoutEffect(() => {
    if (!used || !refocus.current) return;
    refocus.current = false;
    if (full.current && full.current !== document.activeElement) full.current.focus();
  }, [used]);
  const markUsed = useRef((keepFocus: boolean) => {
    if (loadedPopupParts()) {
      refocus.current = keepFocus;
      setUsed(true);
      return;
    }
    const focused = document.activeElement;
    loadPopupParts().then(
      () => {
        refocus.current = keepFocus && document.activeElement === focused;
        setUsed(true);
      },
      // A popup whose code cannot load fails as a view whose code cannot load does.
      (error: unknown) =>
        setUsed(() => {
          throw error;
        }),
    );
  }).current;
  const fullRef = useRef((element: HTMLElement | null) => {
    full.current = element;
  }).current;
  const press = useRef<FirstUse["press"]>({ held: false, timer: undefined }).current;
  useEffect(() => () => clearTimeout(press.timer), [press]);
  return { used, markUsed, fullRef, press };
}

type Handlers = {
  onPointerEnter?: Handler<PointerEvent<HTMLElement>>;
  onPointerDown?: Handler<PointerEvent<HTMLElement>>;
  onPointerUp?: Handler<PointerEvent<HTMLElement>>;
  onPointerLeave?: Handler<PointerEvent<HTMLElement>>;
  onFocus?: Handler<FocusEvent<HTMLElement>>;
  ref?: Ref<HTMLElement>;
};

/**
 * Switches to the full form once the events under way are handled and the popup code is there,
 * unless a press holds it then.
 */
function switchSoon(use: FirstUse) {
  clearTimeout(use.press.timer);
  const schedule = () => {
    clearTimeout(use.press.timer);
    use.press.timer = setTimeout(() => {
      if (!use.press.held) use.markUsed(false);
    }, 0);
  };
  if (loadedPopupParts()) schedule();
  // A failed load is reported by the switch itself, which tries the load again.
  else loadPopupParts().then(schedule, schedule);
}

/**
 * The bare element, marking the control used when it takes focus itself and, unless `hover` is
 * false, when the pointer enters it. `props` are what the full form's wrappers would add to it.
 */
export function bareUntilUsed(
  element: ReactElement,
  use: FirstUse,
  { hover = true, props }: { hover?: boolean; props?: Record<string, unknown> } = {},
) {
  const own = element.props as Handlers;
  const released = () => {
    if (!use.press.held) return;
    use.press.held = false;
    if (hover) switchSoon(use);
  };
  const handlers: Handlers = {
    onPointerDown: chain(own.onPointerDown, () => {
      use.press.held = true;
    }),
    onPointerUp: chain(own.onPointerUp, released),
    onPointerLeave: chain(own.onPointerLeave, released),
    onFocus: chain(own.onFocus, (event) => {
      if (event.target === event.currentTarget && !use.press.held) use.markUsed(true);
    }),
  };
  if (hover) handlers.onPointerEnter = chain(own.onPointerEnter, () => switchSoon(use));
  return cloneElement(element, { ...props, ...handlers });
}

/** The element in the full form, its own ref kept beside the one that takes the focus over. */
export function withFullRef(element: ReactElement, use: FirstUse) {
  const own = (element.props as Handlers).ref;
  const ref = (node: HTMLElement | null) => {
    use.fullRef(node);
    assignRef(own, node);
  };
  return cloneElement(element as ReactElement<Handlers>, { ref });
}

// Controls repeated on every row of a long list (a card's menu, its tooltips) mount their popup
// machinery only when first used: until the pointer enters the control or it takes the
// keyboard's focus, the bare element stands in for it. The control is then rendered in its full
// form, which replaces the bare element; focus the bare element held moves to the new one.
import {
  cloneElement,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactElement,
  type Ref,
} from "react";
import { flushSync } from "react-dom";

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
  /** True once the control has been used. */
  used: boolean;
  /** Marks the control used; with `keepFocus`, focus moves on to its full form. */
  markUsed: (keepFocus: boolean) => void;
  /** The full form's element, which takes the focus over. */
  fullRef: (element: HTMLElement | null) => void;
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
    refocus.current = keepFocus;
    setUsed(true);
  }).current;
  const fullRef = useRef((element: HTMLElement | null) => {
    full.current = element;
  }).current;
  return { used, markUsed, fullRef };
}

type Handlers = {
  onPointerEnter?: Handler<PointerEvent<HTMLElement>>;
  onFocus?: Handler<FocusEvent<HTMLElement>>;
  ref?: Ref<HTMLElement>;
};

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
  const handlers: Handlers = {
    onFocus: chain(own.onFocus, (event) => {
      if (event.target === event.currentTarget) use.markUsed(true);
    }),
  };
  // At once, so that a press right after the pointer came in lands on the full form: a press
  // and a release on two different elements would make no click.
  if (hover) handlers.onPointerEnter = chain(own.onPointerEnter, () => flushSync(() => use.markUsed(false)));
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

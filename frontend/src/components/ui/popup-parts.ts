// The full forms of the first screen's popups, loaded apart from the page's start (popup-code.ts).
export {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "./dropdown-menu";
export { Tooltip } from "./tooltip";

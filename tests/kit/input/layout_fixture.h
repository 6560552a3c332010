/*
 * Builds the JSON text of a small scene in which an avatar points at an input layout and a manager
 * holds the bindings of player 2. The parts meet through strings: the avatar refers to the layout
 * by id, the layout's hubs refer to their device controllers by id, and the names Jump, Movement
 * and Fire appear both on the avatar and in the layout's AvatarInputName fields. A change to one
 * of these strings has to be made at both ends. The caller may swap the component that serves as
 * player 2's Jump keyboard binding.
 */
#pragma once
#include <string>

namespace peel::test {

// Player 2's configuration gives Jump (Space, MouseRight) and Movement
// (A/D/S/W); the layout's devices carry no controls of their own, Fire has no
// configuration, and the touchscreen Jump keeps its own settings.
inline std::string layoutSceneText(
    const char* jumpKeyboard = R"("type": "MechanicalButtonController", "fields": {"Name": "Space"})") {
    // The rig carries PlayerIndex 2 and the manager's child is called Player2, so the two have to
    // change together. The raw string saves escaping the quotes, but it ends at the first closing
    // parenthesis that is followed by a quote, so that pair must not occur in the JSON.
    std::string text = R"({"objects": [
 {"id": "manager", "name": "InputManager", "components": [{"type": "ManagerInputController"}], "children": [
  {"name": "Player2", "children": [
   {"name": "Jump", "children": [
    {"name": "Keyboard", "components": [{JUMP_KEYBOARD}]},
    {"name": "Mouse", "components": [{"type": "MechanicalButtonController", "fields": {"Name": "MouseRight"}}]},
    {"name": "Gamepad", "components": [{"type": "MechanicalButtonController", "fields": {"Name": "JoystickButton0"}}]}]},
   {"name": "Movement", "children": [
    {"name": "Keyboard", "components": [{"type": "MechanicalDirection2DController", "fields": {
     "HorizontalNegativeName": "A", "HorizontalPositiveName": "D", "VerticalNegativeName": "S", "VerticalPositiveName": "W"}}]}]}]}]},
 {"name": "Templates", "active": false, "children": [
  {"id": "layout", "name": "Layout", "components": [{"type": "InputConfigurationController"}, {"type": "LayoutSwitchUI"}],
   "children": [
    {"name": "Jump", "components": [
      {"type": "InputHubController", "fields": {"Keyboard": {"ref": "jumpKeyboard"}, "Mouse": {"ref": "jumpMouse"},
                                                 "Gamepad": {"ref": "jumpGamepad"}, "Touchscreen": {"ref": "jumpTouch"}}},
      {"type": "InputPostprocessController", "fields": {"AvatarInputName": "Jump"}}],
     "children": [
      {"name": "Keyboard", "components": [{"type": "MechanicalButtonController", "id": "jumpKeyboard"}]},
      {"name": "Mouse", "components": [{"type": "MechanicalButtonController", "id": "jumpMouse"}]},
      {"name": "Gamepad", "components": [{"type": "MechanicalButtonController", "id": "jumpGamepad"}]},
      {"name": "Touchscreen", "components": [{"type": "MechanicalButtonController", "id": "jumpTouch", "fields": {"Name": "T"}}]}]},
    {"name": "Movement", "components": [
      {"type": "InputHubController", "fields": {"Keyboard": {"ref": "moveKeyboard"}}},
      {"type": "InputPostprocessController", "fields": {"AvatarInputName": "Movement"}}],
     "children": [{"name": "Keyboard", "components": [{"type": "MechanicalDirection2DController", "id": "moveKeyboard"}]}]},
    {"name": "Fire", "components": [
      {"type": "InputHubController", "fields": {"Keyboard": {"ref": "fireKeyboard"}}},
      {"type": "InputPostprocessController", "fields": {"AvatarInputName": "Fire"}}],
     "children": [{"name": "Keyboard", "components": [{"type": "MechanicalButtonController", "id": "fireKeyboard", "fields": {"Name": "F"}}]}]},
    {"name": "Prompts", "components": [{"type": "Text"}, {"type": "MechanicalPromptsUI"}]}]}]},
 {"id": "avatar", "name": "Avatar", "components": [{"type": "AvatarOverallInput", "fields": {
   "AvatarLayoutTemplate": {"ref": "layout"},
   "Inputs": [{"key": "Jump", "value": {"Type": "Button"}}, {"key": "Movement", "value": {"Type": "Direction"}},
              {"key": "Fire", "value": {"Type": "Button"}}]}}],
  "children": [{"name": "Rig", "components": [{"type": "PlayerCameraController", "fields": {"PlayerIndex": 2}}]}]}
]})";
    // The placeholder stands inside braces in the JSON, so jumpKeyboard is the inside of one
    // component object, without braces of its own. The 13 is the length of JUMP_KEYBOARD and must
    // follow a rename: with 12, a stray D would stay in the text.
    text.replace(text.find("JUMP_KEYBOARD"), 13, jumpKeyboard);
    return text;
}

} // namespace peel::test

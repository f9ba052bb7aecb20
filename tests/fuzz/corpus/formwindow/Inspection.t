<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Inspection</title>
    <size>420,300</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxNotebook" name="Form_notebook">
          <object class="notebookpage">
            <label>Inspection</label>
            <object class="wxPanel" name="Page0_panel">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>
                <object class="sizeritem">
                  <option>1</option>
                  <flag>wxEXPAND</flag>
                  <object class="wxScrolledWindow" name="Page0_scroll">
                    <size>400,180</size>
                    <scrollrate>0,10</scrollrate>
                    <object class="wxFlexGridSizer">
                      <cols>1</cols>
                      <growablecols>0</growablecols>
                      <object class="sizeritem">
                        <flag>wxALL|wxEXPAND</flag>
                        <border>6</border>
                        <object class="wxFlexGridSizer">
                          <cols>2</cols>
                          <vgap>4</vgap>
                          <hgap>8</hgap>
                          <growablecols>1</growablecols>
                          <object class="sizeritem">
                            <flag>wxALIGN_CENTER_VERTICAL</flag>
                            <object class="wxStaticText" name="labelLocation">
                              <label>Location</label>
                            </object>
                          </object>
                          <object class="sizeritem">
                            <flag>wxEXPAND</flag>
                            <object class="wxTextCtrl" name="texteditLocation">
                              <size>240,-1</size>
                              <bg>#FFFFC0</bg>
                              <required>1</required>
                            </object>
                          </object>
                          <object class="sizeritem">
                            <flag>wxALIGN_CENTER_VERTICAL</flag>
                            <object class="wxStaticText" name="labelPassed">
                              <label>Result</label>
                            </object>
                          </object>
                          <object class="sizeritem">
                            <object class="wxCheckBox" name="checkboxPassed">
                              <label>Passed</label>
                            </object>
                          </object>
                          <object class="sizeritem">
                            <flag>wxALIGN_TOP</flag>
                            <object class="wxStaticText" name="labelNotes">
                              <label>Notes</label>
                            </object>
                          </object>
                          <object class="sizeritem">
                            <flag>wxEXPAND</flag>
                            <object class="wxTextCtrl" name="texteditNotes">
                              <style>wxTE_MULTILINE</style>
                              <size>240,60</size>
                            </object>
                          </object>
                        </object>
                      </object>
                    </object>
                  </object>
                </object>
              </object>
            </object>
          </object>
        </object>
      </object>
      <object class="sizeritem">
        <flag>wxALL|wxALIGN_RIGHT</flag>
        <border>6</border>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>
          <object class="sizeritem">
            <object class="wxButton" name="ClearPageButton">
              <label>Clear Page</label>
            </object>
          </object>
          <object class="sizeritem">
            <object class="wxButton" name="CancelButton">
              <label>Cancel</label>
            </object>
          </object>
          <object class="sizeritem">
            <object class="wxButton" name="DoneButton">
              <label>Done</label>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>
</resource>

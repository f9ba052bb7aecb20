<?xml version="1.0" encoding="UTF-8"?>
<!-- Equipment room check: a long scrolling check list -->
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Equipment Room Check</title>
    <size>520,440</size>
    <style>wxDEFAULT_FRAME_STYLE</style>
    <object class="wxPanel" name="Form_panel">
      <object class="wxBoxSizer">
        <orient>wxVERTICAL</orient>
        <object class="sizeritem">
          <option>1</option>
          <flag>wxEXPAND|wxALL</flag>
          <border>6</border>
          <object class="wxNotebook" name="Form_notebook">
            <object class="notebookpage">
              <label>Checks</label>
              <object class="wxPanel" name="checksPage">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                  <object class="sizeritem">
                    <option>1</option>
                    <flag>wxEXPAND</flag>
                    <object class="wxScrolledWindow" name="checksArea">
                      <scrollrate>0,10</scrollrate>
                      <object class="wxFlexGridSizer">
                        <cols>1</cols>
                        <growablecols>0</growablecols>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>8</border>
                          <object class="wxFlexGridSizer">
                            <cols>2</cols>
                            <vgap>8</vgap>
                            <hgap>12</hgap>
                            <growablecols>1</growablecols>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Room *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditRoom">
                                <size>260,-1</size>
                                <bg>#FFF4C2</bg>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Floor</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxComboBox" name="selectFloor">
                                <size>260,-1</size>
                                <content>
                                  <item>Basement</item>
                                  <item>Ground</item>
                                  <item>First</item>
                                  <item>Second</item>
                                </content>
                              </object>
                            </object>
                          </object>
                        </object>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>8</border>
                          <object class="wxFlexGridSizer">
                            <cols>2</cols>
                            <vgap>8</vgap>
                            <hgap>12</hgap>
                            <growablecols>1</growablecols>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Fire exit signs lit</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox00">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Extinguishers in date</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox01">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>First aid kit stocked</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox02">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Cabling labelled</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox03">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Racks earthed</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox04">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Air conditioning working</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox05">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Battery backup tested</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox06">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Doors lock</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox07">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Alarm tested</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox08">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Floor clear</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox09">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Lighting working</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox10">
                                <label>Done</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Logbook signed</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkbox11">
                                <label>Done</label>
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
            <object class="notebookpage">
              <label>Sign-off</label>
              <object class="wxPanel" name="signoffPage">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                  <object class="sizeritem">
                    <option>1</option>
                    <flag>wxEXPAND</flag>
                    <object class="wxScrolledWindow" name="signoffArea">
                      <scrollrate>0,10</scrollrate>
                      <object class="wxFlexGridSizer">
                        <cols>1</cols>
                        <growablecols>0</growablecols>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>8</border>
                          <object class="wxFlexGridSizer">
                            <cols>2</cols>
                            <vgap>8</vgap>
                            <hgap>12</hgap>
                            <growablecols>1</growablecols>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Overall *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxRadioBox" name="rbContainerOverall">
                                <label></label>
                                <dimension>2</dimension>
                                <style>wxRA_SPECIFY_COLS</style>
                                <selection>0</selection>
                                <content>
                                  <item>Satisfactory</item>
                                  <item>Needs work</item>
                                </content>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Team</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxListCtrl" name="selectTeam">
                                <style>wxLC_REPORT|wxLC_NO_HEADER|wxLC_SINGLE_SEL|wxBORDER_SIMPLE</style>
                                <size>260,122</size>
                                <object class="listcol"><text>Item</text><width>236</width></object>
                                <object class="listitem"><text>Blue</text></object>
                                <object class="listitem"><text>Green</text></object>
                                <object class="listitem"><text>Red</text></object>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxALIGN_CENTER_VERTICAL</flag>
                              <object class="wxStaticText">
                                <label>Remarks</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditRemarks">
                                <style>wxTE_MULTILINE</style>
                                <size>260,64</size>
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
          <flag>wxALIGN_RIGHT|wxALL</flag>
          <border>4</border>
          <object class="wxBoxSizer">
            <orient>wxHORIZONTAL</orient>
            <object class="sizeritem">
              <flag>wxALL</flag>
              <border>4</border>
              <object class="wxButton" name="SignitureButton">
                <label>Signature</label>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL</flag>
              <border>4</border>
              <object class="wxButton" name="EditSketchButton">
                <label>Sketch</label>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL</flag>
              <border>4</border>
              <object class="wxButton" name="ClearPageButton">
                <label>Clear Page</label>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL</flag>
              <border>4</border>
              <object class="wxButton" name="CancelButton">
                <label>Cancel</label>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL</flag>
              <border>4</border>
              <object class="wxButton" name="DoneButton">
                <label>Done</label>
              </object>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>
</resource>
